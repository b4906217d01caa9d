// The academy's public address and page: slug rules, link rules, and the HTML page a visitor
// reads, parsed with libxml2's HTML parser (the way a browser would see its elements).
#include <gtest/gtest.h>
#include <libxml/HTMLparser.h>
#include <libxml/xpath.h>

#include <memory>

#include "academies/slug.hpp"
#include "support.hpp"
#include "world.hpp"

using namespace dojova::test;
namespace json = boost::json;

namespace {

// A parsed HTML page with XPath look-ups.
class Html {
 public:
  // The "utf-8" argument overrides any encoding the page declares, so accented names compare byte
  // for byte with the literals in the tests. NOERROR and NOWARNING keep the parser quiet, and
  // NONET keeps it off the network. The parser repairs broken markup much as a browser does; if it
  // yields no document at all, doc_ is null and the look-ups find nothing.
  explicit Html(const std::string& text)
      : doc_(htmlReadMemory(text.data(), static_cast<int>(text.size()), nullptr, "utf-8",
                            HTML_PARSE_NOERROR | HTML_PARSE_NOWARNING | HTML_PARSE_NONET),
             xmlFreeDoc) {}

  // The text content of every node `xpath` selects.
  std::vector<std::string> all(const std::string& xpath) const {
    // A missing document, an expression that does not evaluate and an expression that matches
    // nothing all end in the same empty list. A check for a count of 0 therefore says something
    // only when the expression itself is well formed.
    std::vector<std::string> out;
    if (!doc_) return out;
    std::unique_ptr<xmlXPathContext, decltype(&xmlXPathFreeContext)> ctx(
        xmlXPathNewContext(doc_.get()), xmlXPathFreeContext);
    // The result is declared after its context, so it is freed first; both are gone before the
    // document they point into, which the Html object owns.
    std::unique_ptr<xmlXPathObject, decltype(&xmlXPathFreeObject)> found(
        xmlXPathEvalExpression(reinterpret_cast<const xmlChar*>(xpath.c_str()), ctx.get()),
        xmlXPathFreeObject);
    // nodesetval is null when the expression yields a string, number or boolean, or an empty node
    // set, so only expressions that select nodes are of use here.
    if (!found || !found->nodesetval) return out;
    for (int i = 0; i < found->nodesetval->nodeNr; ++i) {
      // Gives the joined text of a node and its descendants, or the value of an attribute node,
      // with entities already decoded: "&amp;" in the page reads as "&" here. The string is
      // allocated by libxml2, so it is copied into `out` and then freed by hand.
      xmlChar* text = xmlNodeGetContent(found->nodesetval->nodeTab[i]);
      out.emplace_back(text ? reinterpret_cast<const char*>(text) : "");
      xmlFree(text);
    }
    return out;
  }
  std::string one(const std::string& xpath) const {
    auto v = all(xpath);
    return v.empty() ? std::string("<none>") : v.front();
  }
  std::size_t count(const std::string& xpath) const { return all(xpath).size(); }

 private:
  std::unique_ptr<xmlDoc, decltype(&xmlFreeDoc)> doc_;
};

// Members are initialised in the order they are declared, and each initialiser uses the ones above
// it: the service must run before people can be made, and the academy needs both its owner and the
// admin. Reordering them would use objects not yet built. The tests below rely on the academy's
// name giving the slug "dojo-lumiere".
struct Cast {
  Service s{kFastLimits};
  Person admin = dojova::test::admin(s);
  Person owner = person(s, "pageowner");
  Academy a = academy(s, owner, admin, "Dojo Lumière");
};

// Sends only the members given in `body`. Those left out keep their stored values, which the tests
// use to change one thing at a time.
Res put_academy(Service& s, const Academy& a, const Person& who, const json::object& body) {
  return send(s, "PUT", a.base, who, body);
}

// Reads the slug back through the API as `who`, so it reflects what was stored and not what a PUT
// answered. A reply without "data" makes at() throw, which fails the calling test.
std::string slug_of(Service& s, const Academy& a, const Person& who) {
  return std::string(send(s, "GET", a.base, who).json.at("data").at("slug").as_string());
}

}  // namespace

// In the second row é becomes e, Œ becomes oe, ß becomes ss, and the run " & " shrinks to a single
// hyphen, giving "academie-oeuvre-strasse". Spaces at either end leave no hyphen. A name with no
// Latin form, as in the last row, gives an empty string, so a caller of slugify must be ready for
// that.
TEST(PublicPage, SlugsAreMadeFromTheNameWithAccentsTransliterated) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"Dojo Lumière", "dojo-lumiere"},
      {"Académie Œuvre & Straße", "academie-oeuvre-strasse"},
      {"  ÉCOLE   Jiu-Jitsu  ", "ecole-jiu-jitsu"},
      {"Łódź Judo", "lodz-judo"},
      {"道場", ""},
  };
  for (const auto& [name, slug] : cases) EXPECT_EQ(dojova::academies::slugify(name), slug) << name;
}

TEST(PublicPage, OwnerSlugRulesRefuseAndChangeNothing) {
  Cast w;
  auto other = academy(w.s, w.owner, w.admin, "Other Dojo");
  // Read from the service instead of written out, so the clash below is with an address really
  // held by another academy.
  const std::string taken = slug_of(w.s, other, w.owner);
  EXPECT_EQ(slug_of(w.s, w.a, w.owner), "dojo-lumiere");

  struct Case {
    std::string slug;
    int status;
    std::string code;
  };
  // The accented row is refused although slugify would turn è into e: what an owner types is
  // checked, not transliterated. "api" and "admin" are well formed but reserved, hence their own
  // code. A slug held by another academy is a conflict, 409, and not a malformed request.
  const std::vector<Case> refused = {
      {"dojo/lumiere", 400, "slug_invalid"},  {"dojo lumiere", 400, "slug_invalid"},
      {"dojo--lumiere", 400, "slug_invalid"}, {"-dojo", 400, "slug_invalid"},
      {"dojo-", 400, "slug_invalid"},         {"do", 400, "slug_invalid"},
      {"dojo-lumière", 400, "slug_invalid"},  {"api", 400, "slug_reserved"},
      {"admin", 400, "slug_reserved"},        {taken, 409, "slug_taken"},
  };
  for (const auto& c : refused) {
    // A valid new name travels with each bad slug. If the service saved the good members before
    // checking the slug, the name check after the loop would catch it.
    auto r = put_academy(w.s, w.a, w.owner, json::object{{"slug", c.slug}, {"name", "Changed"}});
    EXPECT_EQ(r.status, c.status) << c.slug << " " << r.body;
    EXPECT_EQ(r.json.at("errors").at("slug").at(0).at("code").as_string(), c.code) << r.body;
  }
  // Ten refusals later both members must still hold their first values, which shows that a refused
  // update writes nothing.
  auto now = send(w.s, "GET", w.a.base, w.owner).json.at("data");
  EXPECT_EQ(now.at("slug").as_string(), "dojo-lumiere");
  EXPECT_EQ(now.at("name").as_string(), "Dojo Lumière");

  // A rename keeps the address; the owner's own choice replaces it (case folded).
  ASSERT_EQ(put_academy(w.s, w.a, w.owner, json::object{{"name", "Dojo Soleil"}}).status, 200);
  EXPECT_EQ(slug_of(w.s, w.a, w.owner), "dojo-lumiere");
  // The capitals are accepted and folded: "Soleil-Paris-11" is stored as "soleil-paris-11".
  auto chosen = put_academy(w.s, w.a, w.owner, json::object{{"slug", "Soleil-Paris-11"}});
  ASSERT_EQ(chosen.status, 200) << chosen.body;
  EXPECT_EQ(slug_of(w.s, w.a, w.owner), "soleil-paris-11");
  // Keeping one's own slug is not a clash with oneself.
  EXPECT_EQ(put_academy(w.s, w.a, w.owner, json::object{{"slug", "soleil-paris-11"}}).status, 200);

  // An academy named like a reserved word still gets an address of its own on approval.
  auto api = academy(w.s, w.owner, w.admin, "API");
  // The name alone would give "api", which the table above shows as reserved, so a numeric suffix
  // is added. It starts at 2 although no other academy in this test holds "api".
  EXPECT_EQ(slug_of(w.s, api, w.owner), "api-2");
}

TEST(PublicPage, OnlyHttpLinksAreStored) {
  // Links come normalised by the profile form; the service keeps full http(s) addresses only.
  Cast w;
  // Covers two tolerated forms: blanks around the website are trimmed before it is stored, and an
  // upper-case scheme counts as http.
  auto saved = put_academy(w.s, w.a, w.owner,
                           json::object{{"website", " https://dojo.fr "},
                                        {"instagram_url", "https://www.instagram.com/dojo"},
                                        {"facebook_url", "HTTP://www.facebook.com/dojo"}});
  ASSERT_EQ(saved.status, 200) << saved.body;
  EXPECT_EQ(saved.json.at("data").at("website").as_string(), "https://dojo.fr");
  // The first rows carry schemes other than http(s), one in mixed case; "@dojo" has no scheme at
  // all. The last two do start with https but hold a blank, or a quote and angle brackets, so
  // checking the scheme alone would not be enough to refuse them.
  const std::vector<std::string> refused = {
      "javascript:alert(1)",     "JavaScript://%0aalert(1)",
      "data:text/html,<b>x</b>", "mailto:club@dojo.fr",
      "ftp://dojo.fr",           "@dojo",
      "https://dojo fr",         "https://dojo.fr/\"<x>",
  };
  // Three members times eight links makes 24 requests. The error must be filed under the member
  // that was sent, so that the form can show it beside the right field.
  for (const char* member : {"website", "instagram_url", "facebook_url"}) {
    for (const auto& link : refused) {
      auto r = put_academy(w.s, w.a, w.owner, json::object{{member, link}, {"name", "Changed"}});
      EXPECT_EQ(r.status, 400) << member << " " << link;
      EXPECT_EQ(r.json.at("errors").at(member).at(0).at("code").as_string(), "invalid_url");
    }
  }
  // The website is still the trimmed one from the first request, and the name sent along with each
  // bad link was not saved.
  auto now = send(w.s, "GET", w.a.base, w.owner).json.at("data");
  EXPECT_EQ(now.at("website").as_string(), "https://dojo.fr");
  EXPECT_EQ(now.at("name").as_string(), "Dojo Lumière");
  // Two primary places in one creation request are refused as a whole.
  auto body = draft_body("Twice Primary");
  // Each place is acceptable alone; only the pair breaks the rule, which is why the error below is
  // filed under the list "addresses" and not under one of its entries.
  body["addresses"] = json::array{place("One", true), place("Two", true)};
  auto twice = send(w.s, "POST", "/api/academies/draft", person(w.s, "twice"), body);
  EXPECT_EQ(twice.status, 400);
  EXPECT_EQ(twice.json.at("errors").at("addresses").at(0).at("code").as_string(),
            "multiple_primary");
}

// The steps build on each other and their order matters: not yet published, published with
// sections on, two sections off, then unpublished. The same path is requested at each stage
// without signing in.
TEST(PublicPage, ShowsWhatTheOwnerSwitchedOnToAnyone) {
  Cast w;
  const std::string path = "/academies/dojo-lumiere";
  // Approved but not published: a plain 404 page, as for a slug nobody holds.
  for (const std::string& target : {path, std::string("/academies/nobody-here")}) {
    // The unpublished academy and the unknown slug must look alike to a visitor, so the error page
    // may not carry the academy's name in a heading.
    auto r = w.s.get(target);
    EXPECT_EQ(r.status, 404) << target;
    EXPECT_NE(r.header("content-type").find("text/html"), std::string::npos);
    EXPECT_EQ(Html(r.body).count("//h1[contains(., 'Dojo')]"), 0u);
  }

  // A place typed by hand has no coordinates: its map link searches its address instead of
  // pointing at 0,0.
  ASSERT_EQ(send(w.s, "POST", w.a.base + "/addresses", w.owner,
                 json::object{{"name", "Garage"},
                              {"place_id", "MANUAL_1700000000000"},
                              {"formatted_address", "3 Rue Neuve, Lyon"}})
                .status,
            201);
  // Publishing takes has_landing_page, and each section has a switch of its own. The description
  // holds an ampersand and a line break on purpose, as both are checked in two places below.
  ASSERT_EQ(put_academy(w.s, w.a, w.owner,
                        json::object{{"has_landing_page", true},
                                     {"description", "Judo & jiu-jitsu.\nAll levels."},
                                     {"phone", "+33 1 23 45 67 89"},
                                     {"show_description", true},
                                     {"show_info", true},
                                     {"show_team", true}})
                .status,
            200);
  auto r = w.s.get(path);
  ASSERT_EQ(r.status, 200) << r.body;
  EXPECT_NE(r.header("content-type").find("text/html"), std::string::npos);
  Html page(r.body);
  EXPECT_EQ(page.one("//title"), "Dojo Lumière");
  EXPECT_EQ(page.one("//meta[@property='og:title']/@content"), "Dojo Lumière");
  // Only the path is looked for, so the check does not depend on the host and port in front of it.
  EXPECT_NE(page.one("//meta[@property='og:url']/@content").find(path), std::string::npos);
  // A preview text sits on one line, so the line break becomes a space here, while the visible
  // paragraph checked below keeps it.
  EXPECT_EQ(page.one("//meta[@property='og:description']/@content"),
            "Judo & jiu-jitsu. All levels.");
  EXPECT_EQ(page.one("//header[@id='hero']//h1"), "Dojo Lumière");
  EXPECT_EQ(page.one("//section[@id='description']/p"), "Judo & jiu-jitsu.\nAll levels.");
  // Three places: the Garage added above and the two the academy was created with. Those two have
  // coordinates, so the next check finds exactly two map links with a latitude.
  EXPECT_EQ(page.count("//section[@id='info']//li[@class='place']"), 3u);
  EXPECT_EQ(page.count("//section[@id='info']//a[@class='map'][contains(@href, 'mlat=48.86')]"),
            2u);
  // The address "3 Rue Neuve, Lyon" is percent-encoded for the query: blanks become %20 and the
  // comma %2C.
  EXPECT_EQ(page.one("//li[@class='place'][strong='Garage']/a[@class='map']/@href"),
            "https://www.openstreetmap.org/search?query=3%20Rue%20Neuve%2C%20Lyon");
  // This test never sets a website; the address comes from the academy as it was created. The same
  // host is used further down to prove that the link has gone.
  EXPECT_EQ(page.one("//section[@id='info']//a[@class='website']/@href"), "https://dojo.example");
  EXPECT_EQ(page.one("//section[@id='info']//a[@class='phone']"), "+33 1 23 45 67 89");
  EXPECT_EQ(page.count("//section[@id='team']/ul/li"), 1u);  // the owner
  EXPECT_EQ(page.count("//script"), 0u);
  // In the visitor's language: ?lang= first, else the browser's preference; French by default.
  EXPECT_EQ(page.one("//section[@id='description']/h2"), "À propos");
  // The first request above sent no language and got French. Here the header asks for British
  // English and then any English, and the English heading is served.
  EXPECT_EQ(Html(w.s.request("GET", path, "", {{"Accept-Language", "en-GB,en;q=0.8"}}).body)
                .one("//section[@id='description']/h2"),
            "About");
  // The query parameter and the header disagree on purpose; the parameter has to win.
  EXPECT_EQ(Html(w.s.request("GET", path + "?lang=fr", "", {{"Accept-Language", "en"}}).body)
                .one("//section[@id='description']/h2"),
            "À propos");

  // Sections switched off vanish at once; the page stays.
  ASSERT_EQ(put_academy(w.s, w.a, w.owner, json::object{{"show_info", false}, {"show_team", false}})
                .status,
            200);
  Html fewer(w.s.get(path).body);
  EXPECT_EQ(fewer.count("//section[@id='description']"), 1u);
  EXPECT_EQ(fewer.count("//section[@id='info']"), 0u);
  EXPECT_EQ(fewer.count("//section[@id='team']"), 0u);
  // Searches the whole page and not just the info section, so a website link left over elsewhere
  // would also be found.
  EXPECT_EQ(fewer.all("//a[contains(@href, 'dojo.example')]").size(), 0u);

  // Unpublished again: gone for visitors.
  ASSERT_EQ(put_academy(w.s, w.a, w.owner, json::object{{"has_landing_page", false}}).status, 200);
  EXPECT_EQ(w.s.get(path).status, 404);
}

// Unescaped markup would turn into real elements when parsed, so counting them gives 0 only if the
// text was escaped. Comparing the decoded text with the stored value covers the opposite mistake:
// text escaped twice would read back as "&lt;script&gt;" and not match.
TEST(PublicPage, StoredMarkupIsShownAsTextNeverRun) {
  Cast w;
  const std::string name = "<script>alert('x')</script> Dojo \"Fist\" & Co";
  const std::string description = "<img src=x onerror=alert(1)><b>bold</b>";
  ASSERT_EQ(put_academy(w.s, w.a, w.owner,
                        json::object{{"name", name},
                                     {"description", description},
                                     {"has_landing_page", true},
                                     {"show_description", true},
                                     {"show_info", true}})
                .status,
            200);
  // The slug is asked for instead of assumed, so the test does not depend on what a rename does to
  // the address.
  auto r = w.s.get("/academies/" + slug_of(w.s, w.a, w.owner));
  ASSERT_EQ(r.status, 200);
  Html page(r.body);
  EXPECT_EQ(page.count("//script"), 0u);
  EXPECT_EQ(page.count("//img[@onerror]"), 0u);
  EXPECT_EQ(page.count("//main//b"), 0u);
  EXPECT_EQ(page.count("//*[@onerror or @onload or @onclick]"), 0u);
  EXPECT_EQ(page.one("//h1"), name);
  EXPECT_EQ(page.one("//title"), name);
  // An attribute is a context of its own: the quotes in "Fist" would end the content value early
  // if they were not escaped, although they do no harm in a heading.
  EXPECT_EQ(page.one("//meta[@property='og:title']/@content"), name);
  EXPECT_EQ(page.one("//section[@id='description']/p"), description);
  // A second barrier beside the escaping: with this default a browser loads or runs nothing that
  // another directive of the policy does not allow.
  EXPECT_NE(r.header("content-security-policy").find("default-src 'none'"), std::string::npos);
}

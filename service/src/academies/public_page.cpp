// The academy's public page, GET /academies/{slug}: a small server-rendered HTML page that a
// visitor reads without an account or script. Only what the owner switched on is shown; every
// stored text is escaped on its way into the markup, and only http(s) links become links.
#include <array>
#include <sstream>

#include "academies/record.hpp"
#include "academies/routes.hpp"
#include "academies/timetable.hpp"
#include "addresses/addresses.hpp"
#include "app/context.hpp"
#include "server/fields.hpp"
#include "server/i18n.hpp"
#include "storage/db.hpp"
#include "storage/query.hpp"

namespace dojova::academies {

namespace {

// Answers a visitor's request for an academy page with one self-contained HTML document. The
// handler picks the language, load copies what the page needs into a Page within a single database
// read, render turns that Page into markup without touching the database, and html adds the
// response headers. When load finds no published academy, the handler answers with not_found
// instead. The show_ switches are checked both in load, to skip queries, and in render, to skip
// sections, so a new switchable section needs both.
std::string escape(std::string_view text) {
  std::string out;
  // The input size is a lower bound, as escaping can only lengthen the text: the three characters
  // of a&b come out as seven.
  out.reserve(text.size());
  for (char c : text) {
    // One pass over the input means the ampersands added here are not escaped again. Both quote
    // characters are covered so the result fits inside quoted attributes as well as between tags.
    // Bytes of accented UTF-8 letters match no case and pass unchanged.
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      case '\'':
        out += "&#39;";
        break;
      default:
        out += c;
    }
  }
  return out;
}

// Stored links passed the link rules when written; checked again so an older row can never put
// another scheme into an href.
std::optional<std::string> safe_link(const std::optional<std::string>& link) {
  // A missing, empty or refused link all give nullopt, which makes render leave out the whole list
  // item.
  if (!link || link->empty() || !valid_web_link(*link)) return std::nullopt;
  return link;
}

// Holds all that render reads, so the page can be written after the database read has ended. An
// empty list may mean that the section is switched off or that there were no rows.
struct Page {
  Academy academy;
  std::vector<addresses::Address> places;
  std::vector<std::string> sports;
  std::vector<std::pair<std::string, std::string>> team;  // name, role
  std::vector<TimetableEntry> week;                       // the coming seven days' classes
};

// The language matters here only for the sport names; the other texts are stored in one form or
// translated later by render.
std::optional<Page> load(soci::session& s, const std::string& slug, Lang lang) {
  Page p;
  {
    // An unknown slug, a draft and an academy whose page is switched off all yield no row, so a
    // visitor gets the same 404 and cannot tell them apart.
    storage::Query q(s, std::string("SELECT ") + Academy::kColumns +
                            " FROM academies WHERE slug = :s AND is_draft = 0 AND "
                            "has_landing_page = 1");
    q.bind("s", slug);
    if (!q.next()) return std::nullopt;
    p.academy = Academy::read(q);
  }
  const std::int64_t id = p.academy.id;
  if (p.academy.show_info) {
    // The primary address comes first; the id then keeps the others in a stable order from one
    // request to the next.
    storage::Query q(s, std::string("SELECT ") + addresses::Address::kColumns +
                            " FROM academy_addresses WHERE academy_id = :a ORDER BY is_primary "
                            "DESC, id");
    q.bind("a", id);
    while (q.next()) p.places.push_back(addresses::Address::read(q));
  }
  {
    storage::Query q(s,
                     "SELECT sp.name_fr AS name_fr, sp.name_en AS name_en FROM academy_sports x "
                     "JOIN sports sp ON sp.id = x.sport_id WHERE x.academy_id = :a ORDER BY "
                     "sp.sort_order, sp.id");
    q.bind("a", id);
    while (q.next()) p.sports.push_back(q.str(lang == Lang::en ? "name_en" : "name_fr"));
  }
  // The span of seven days goes with the heading text "Classes this week"; change them together.
  if (p.academy.show_schedule) p.week = timetable(s, id, 7);
  if (p.academy.show_team) {
    // Only validated owners and professors are listed, so students and pending members stay off
    // the page. The CASE sorts owners (0) before professors (1), then names decide.
    storage::Query q(s,
                     "SELECT u.first_name AS first_name, u.last_name AS last_name, m.role AS role "
                     "FROM user_roles m JOIN users u ON u.id = m.user_id WHERE m.academy_id = :a "
                     "AND m.status = 'validated' AND m.role IN ('owner', 'professor') ORDER BY "
                     "CASE m.role WHEN 'owner' THEN 0 ELSE 1 END, u.last_name, u.first_name, "
                     "u.id");
    q.bind("a", id);
    while (q.next()) {
      // Trimming removes the joining space when one name is missing. If both are, the lone space
      // becomes an empty string and the person is skipped.
      std::string name = trim(q.str("first_name") + " " + q.str("last_name"));
      if (!name.empty()) p.team.emplace_back(std::move(name), q.str("role"));
    }
  }
  return p;
}

// Where a place opens on a map: its coordinates when known, else a search for its address.
std::string map_link(const addresses::Address& a) {
  // This tests whether coordinates are present, not their value, so a latitude or longitude of 0
  // still counts as known.
  if (a.latitude && a.longitude) {
    std::ostringstream o;
    // Without std::fixed, precision counts significant digits: 48.8566123 is written 48.85661,
    // where the default of 6 would give 48.8566.
    o.precision(7);
    o << "https://www.openstreetmap.org/?mlat=" << *a.latitude << "&mlon=" << *a.longitude
      << "#map=17/" << *a.latitude << "/" << *a.longitude;
    return o.str();
  }
  return "https://www.openstreetmap.org/search?query=" +
         url_encode(a.formatted_address.value_or(a.name));
}

// Takes the start of the first two words, where only a space separates words: "Dojo Nantes Sud"
// gives DN and "Saint-Denis Judo" gives SJ. Repeated spaces change nothing, a single word gives
// one letter and an empty name gives an empty string.
std::string initials(const std::string& name) {
  std::string out;
  bool start = true;
  for (char c : name) {
    if (c == ' ') {
      start = true;
    } else if (start) {
      out += c;
      start = false;
      if (out.size() >= 2) break;
    }
  }
  return out;
}

// The styles are sent inside the page because the Content-Security-Policy set in html allows
// inline styles but no stylesheet files. The class names must match those written by render and
// not_found. The pre-line rule on paragraphs is what keeps the line breaks of a stored description
// visible.
constexpr const char* kStyle =
    "*{box-sizing:border-box}body{margin:0;font:16px/1.5 system-ui,-apple-system,'Segoe "
    "UI',Roboto,sans-serif;color:#1f2937;background:#f8fafc}"
    "header.hero{position:relative;color:#fff;background:#1e293b center/cover no-repeat;"
    "min-height:240px;display:flex;align-items:flex-end}"
    "header.hero.plain{min-height:0;padding-top:48px}"
    "header.hero .shade{width:100%;padding:24px 20px;background:linear-gradient(transparent,"
    "rgba(0,0,0,.65))}"
    ".wrap{max-width:880px;margin:0 auto}"
    ".brand{display:flex;gap:16px;align-items:center}"
    ".logo{width:72px;height:72px;border-radius:16px;object-fit:cover;background:#fff;"
    "color:#1e293b;display:flex;align-items:center;justify-content:center;font-weight:700;"
    "font-size:28px;flex:none}"
    "h1{margin:0;font-size:28px;line-height:1.2;overflow-wrap:anywhere}"
    ".sports{margin:8px 0 0;padding:0;list-style:none;display:flex;flex-wrap:wrap;gap:6px}"
    ".sports li{background:rgba(255,255,255,.2);border-radius:999px;padding:2px 10px;"
    "font-size:14px}"
    "main{padding:8px 20px 40px}section{background:#fff;border-radius:12px;padding:16px 20px;"
    "margin:16px 0;box-shadow:0 1px 2px rgba(0,0,0,.06)}"
    "h2{margin:0 0 8px;font-size:20px}p{margin:0;white-space:pre-line;overflow-wrap:anywhere}"
    "ul.plain{list-style:none;margin:0;padding:0}ul.plain li{padding:6px 0;"
    "border-top:1px solid #e5e7eb;overflow-wrap:anywhere}ul.plain li:first-child{border:0}"
    "a{color:#1d4ed8}.muted{color:#64748b;font-size:14px}"
    "@media(min-width:768px){header.hero{min-height:340px}header.hero.plain{min-height:0}"
    "h1{font-size:36px}"
    ".logo{width:96px;height:96px}}";

// An empty url marks a page not meant for sharing: the canonical link, the description and all
// preview tags are then left out, whatever the other arguments hold. not_found relies on this.
void head(std::ostringstream& o, const std::string& title, const std::string& description,
          const std::optional<std::string>& image, const std::string& url, Lang lang) {
  o << "<!DOCTYPE html>\n<html lang=\"" << (lang == Lang::en ? "en" : "fr") << "\"><head>"
    << "<meta charset=\"utf-8\">"
    << "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">"
    << "<title>" << escape(title) << "</title>";
  if (!url.empty()) {
    o << "<meta property=\"og:type\" content=\"website\">"
      << "<meta property=\"og:title\" content=\"" << escape(title) << "\">"
      << "<meta property=\"og:url\" content=\"" << escape(url) << "\">"
      << "<link rel=\"canonical\" href=\"" << escape(url) << "\">";
    if (!description.empty()) {
      o << "<meta name=\"description\" content=\"" << escape(description) << "\">"
        << "<meta property=\"og:description\" content=\"" << escape(description) << "\">";
    }
    if (image) o << "<meta property=\"og:image\" content=\"" << escape(*image) << "\">";
  }
  o << "<style>" << kStyle << "</style></head>";
}

// The first sentence-sized piece of the description, for link previews.
std::string summary(const std::optional<std::string>& description) {
  if (!description) return {};
  std::string text = *description;
  // Each line break or tab becomes exactly one space, so the length stays the same and runs of
  // spaces are not merged.
  for (auto& c : text)
    if (c == '\n' || c == '\r' || c == '\t') c = ' ';
  // The limit counts bytes, not characters, so an accented letter uses two of the 200.
  if (text.size() <= 200) return trim(text);
  // The loop steps back while the cut falls on a UTF-8 continuation byte, so no character is
  // split. With a two-byte é at 199 and 200, the cut moves to 199 and the whole letter is dropped.
  std::size_t cut = 200;
  while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
  return trim(text.substr(0, cut)) + "…";
}

std::string render(const Page& p, const std::string& url, Lang lang) {
  const Academy& a = p.academy;
  // Link previews show the cover, or the logo when there is no cover; the banner below uses the
  // cover alone.
  const std::optional<std::string> image =
      a.cover_picture_url ? a.cover_picture_url : a.profile_picture_url;
  std::ostringstream o;
  // With the description switched off, head gets an empty string, so the hidden text does not
  // appear in the metadata either.
  head(o, a.name, a.show_description ? summary(a.description) : std::string(), image, url, lang);
  o << "<body><header class=\"hero" << (a.cover_picture_url ? "" : " plain") << "\" id=\"hero\"";
  if (a.cover_picture_url)
    o << " style=\"background-image:url(&quot;" << escape(*a.cover_picture_url) << "&quot;)\"";
  o << "><div class=\"shade\"><div class=\"wrap brand\">";
  // The logo's alt text is empty because the academy's name follows at once in the heading.
  // Without a logo, a block of initials takes its place and is hidden from screen readers for the
  // same reason.
  if (a.profile_picture_url)
    o << "<img class=\"logo\" id=\"logo\" src=\"" << escape(*a.profile_picture_url)
      << "\" alt=\"\">";
  else
    o << "<div class=\"logo\" id=\"logo\" aria-hidden=\"true\">" << escape(initials(a.name))
      << "</div>";
  o << "<div><h1>" << escape(a.name) << "</h1>";
  if (!p.sports.empty()) {
    o << "<ul class=\"sports\" id=\"sports\">";
    for (const auto& sport : p.sports) o << "<li>" << escape(sport) << "</li>";
    o << "</ul>";
  }
  o << "</div></div></div></header><main class=\"wrap\">";

  if (a.show_description && a.description && !a.description->empty()) {
    o << "<section id=\"description\"><h2>" << escape(tr("public_page_about", lang)) << "</h2><p>"
      << escape(*a.description) << "</p></section>";
  }
  if (a.show_info) {
    o << "<section id=\"info\"><h2>" << escape(tr("public_page_info", lang)) << "</h2>";
    if (!p.places.empty()) {
      o << "<ul class=\"plain places\">";
      for (const auto& place : p.places) {
        o << "<li class=\"place\"><strong>" << escape(place.name) << "</strong>";
        if (place.formatted_address)
          o << "<br><span>" << escape(*place.formatted_address) << "</span>";
        if (place.description)
          o << "<br><span class=\"muted\">" << escape(*place.description) << "</span>";
        // map_link returns a plain URL whose parameters are joined by a bare ampersand, so it has
        // to be escaped here like stored text.
        o << "<br><a class=\"map\" rel=\"noopener\" href=\"" << escape(map_link(place)) << "\">"
          << escape(tr("public_page_map", lang)) << "</a></li>";
      }
      o << "</ul>";
    }
    o << "<ul class=\"plain contact\">";
    if (a.phone && !a.phone->empty())
      o << "<li><a class=\"phone\" href=\"tel:" << escape(*a.phone) << "\">" << escape(*a.phone)
        << "</a></li>";
    if (a.email && !a.email->empty())
      o << "<li><a class=\"email\" href=\"mailto:" << escape(*a.email) << "\">" << escape(*a.email)
        << "</a></li>";
    // The table points at the academy's own fields to avoid copying them. Its order is the display
    // order, and each first item doubles as the link's CSS class.
    const std::array<std::pair<const char*, const std::optional<std::string>*>, 3> links{
        {{"website", &a.website}, {"instagram", &a.instagram_url}, {"facebook", &a.facebook_url}}};
    for (const auto& [kind, link] : links) {
      if (auto safe = safe_link(*link))
        o << "<li><a class=\"" << kind << "\" rel=\"noopener nofollow\" href=\"" << escape(*safe)
          << "\">" << escape(*safe) << "</a></li>";
    }
    o << "</ul></section>";
  }
  if (a.show_schedule && !p.week.empty()) {
    o << "<section id=\"schedule\"><h2>" << escape(tr("public_page_schedule", lang))
      << "</h2><ul class=\"plain\">";
    // Starting from an empty day makes the first class open a heading. Later headings appear when
    // the day changes, so the entries must arrive grouped by day or a heading would repeat.
    std::string day;
    for (const auto& e : p.week) {
      if (e.day != day) {
        day = e.day;
        // The month is read at offset 5 and the day at offset 8, giving 07/03 for 7 March in both
        // languages. A day string shorter than eight characters would make substr throw.
        o << "<li class=\"day\"><strong>"
          << escape(tr("public_page_day_" + std::to_string(e.weekday), lang)) << " "
          << escape(e.day.substr(8, 2) + "/" + e.day.substr(5, 2)) << "</strong></li>";
      }
      o << "<li class=\"class\">" << escape(e.time) << " " << escape(e.title);
      if (e.place) o << " <span class=\"muted\">" << escape(*e.place) << "</span>";
      o << "</li>";
    }
    o << "</ul></section>";
  }
  if (a.show_team && !p.team.empty()) {
    o << "<section id=\"team\"><h2>" << escape(tr("public_page_team", lang))
      << "</h2><ul class=\"plain\">";
    // The query in load admits only two roles, so whatever is not owner is a professor here.
    // Admitting another role there needs a new label in this test.
    for (const auto& [name, role] : p.team)
      o << "<li>" << escape(name) << " <span class=\"muted\">"
        << escape(tr(role == "owner" ? "public_page_role_owner" : "role_professor", lang))
        << "</span></li>";
    o << "</ul></section>";
  }
  o << "</main></body></html>\n";
  return o.str();
}

// Both the found page and the 404 go through here, so they carry the same headers.
Response html(int status, std::string body) {
  Response r;
  r.status = status;
  r.body = std::move(body);
  r.content_type = "text/html; charset=utf-8";
  // The owner's switches take effect at once: a cache may keep the page but must ask again.
  r.header("Cache-Control", "no-cache");
  // The policy starts from nothing and opens only what the page uses: images from any host, and
  // inline styles for kStyle and the banner's style attribute. Adding a script, web font or form
  // to the page would have no effect until it is allowed here.
  r.header("Content-Security-Policy",
           "default-src 'none'; img-src * data:; style-src 'unsafe-inline'; base-uri 'none'; "
           "form-action 'none'; frame-ancestors 'none'");
  r.header("Referrer-Policy", "strict-origin-when-cross-origin");
  return r;
}

Response not_found(Lang lang) {
  std::ostringstream o;
  head(o, tr("public_page_not_found_title", lang), {}, std::nullopt, {}, lang);
  o << "<body><main class=\"wrap\"><section id=\"not-found\"><h1>"
    << escape(tr("public_page_not_found_title", lang)) << "</h1><p>"
    << escape(tr("public_page_not_found_body", lang)) << "</p></section></main></body></html>\n";
  return html(404, o.str());
}

}  // namespace

// The visitor's language: `?lang=` when given, else the browser's first preference.
static Lang page_language(const Request& req) {
  if (req.q("lang")) return req.lang;
  const std::string accepted = req.header("accept-language");
  // Only the start of the header is compared, without reading weights: "en-GB,fr;q=0.8" gives
  // English, "fr-CA,en;q=0.8" gives French, and so does any other language or an empty header.
  return accepted.rfind("en", 0) == 0 ? Lang::en : Lang::fr;
}

RouteTable public_page_routes(AppContext& ctx) {
  RouteTable t;
  t.push_back({"GET", "/academies/{slug}", Policy::public_,
               [&ctx](Request& req) {
                 const std::string slug = req.params.at("slug");
                 const Lang lang = page_language(req);
                 // The Page is returned by value, so the read is over before any HTML is built.
                 auto page = ctx.db->read([&](soci::session& s) { return load(s, slug, lang); });
                 if (!page) return not_found(lang);
                 // The absolute link becomes the canonical and preview address; it carries no lang
                 // parameter, so both language versions name the same page.
                 return html(200, render(*page, ctx.link("/academies/" + slug), lang));
               },
               RouteOptions{Access::open}});
  return t;
}

}  // namespace dojova::academies

// graduationsApi.getSports: the sports and whether each has a grade ladder.
#include "sports/routes.hpp"

#include <algorithm>

#include "app/context.hpp"
#include "storage/db.hpp"

namespace dojova::sports {

// Only the requested slug is lowercased, so "JJB" finds a stored "jjb". Stored slugs must
// therefore be lowercase themselves.
std::optional<Sport> by_slug(soci::session& s, const std::string& slug) {
  std::string lower = slug;
  // The unsigned char parameter matters: std::tolower is undefined for negative values, which a
  // plain char can hold for non-ASCII bytes.
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  soci::rowset<soci::row> rs =
      (s.prepare << "SELECT id, slug, can_graduate FROM sports WHERE slug = :s", soci::use(lower));
  // Returns on the first row, so the loop body runs at most once.
  for (const auto& r : rs)
    return Sport{storage::get_i64(r, 0), storage::get_str(r, 1), storage::get_i64(r, 2) != 0};
  return std::nullopt;
}

RouteTable routes(AppContext& ctx) {
  RouteTable t;
  t.push_back(
      {"GET", "/api/sports", Policy::public_,
       [&ctx](Request& req) {
         json::array list = ctx.db->read([&](soci::session& s) {
           json::array out;
           // Rows are fetched while iterating, so the array is completed inside the lambda, while
           // the session is still leased.
           soci::rowset<soci::row> rs =
               (s.prepare << "SELECT id, slug, name_fr, name_en, can_graduate, kind FROM sports "
                             "ORDER BY sort_order, id");
           // The indexes follow the SELECT list: 3 is name_en and 2 is name_fr, so every language
           // other than English gets the French name.
           for (const auto& r : rs) {
             out.push_back(json::object{
                 {"id", storage::get_i64(r, 0)},
                 {"slug", storage::get_str(r, 1)},
                 {"name", storage::get_str(r, req.lang == Lang::en ? 3 : 2)},
                 {"canGraduate", storage::get_i64(r, 4) != 0},
                 {"kind", storage::get_str(r, 5)},
             });
           }
           return out;
         });
         return Response::data(std::move(list));
       },
       RouteOptions{Access::open, true}});
  return t;
}

}  // namespace dojova::sports

#pragma once
// The service's own messages, by stable code, in French (default) and English.
#include <map>
#include <string>
#include <string_view>

namespace dojova {

enum class Lang { fr, en };

// "en", "en-GB" -> en; anything else (absent included) -> fr.
Lang parse_lang(std::string_view text);
const char* lang_code(Lang l);

// The text of `code` in `lang`, with {name} placeholders replaced from `vars`.
// Unknown codes yield the code itself.
std::string tr(std::string_view code, Lang lang,
               const std::map<std::string, std::string>& vars = {});

}  // namespace dojova

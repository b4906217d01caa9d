#pragma once
// The service's own messages, by stable code, in French (default) and English.
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace dojova {

enum class Lang { fr, en };

// "en", "en-GB" -> en; anything else (absent included) -> fr.
Lang parse_lang(std::string_view text);
const char* lang_code(Lang l);

// One service message: a stable code and its texts.
struct MessageText {
  const char* fr;
  const char* en;
};
struct Message {
  std::string_view code;
  MessageText text;
};

// The families' messages (registered with each family; see app/family.hpp).
const std::vector<Message>& family_messages();

// The text of `code` in `lang`, with {name} placeholders replaced from `vars`.
// Unknown codes yield the code itself.
std::string tr(std::string_view code, Lang lang,
               const std::map<std::string, std::string>& vars = {});

}  // namespace dojova

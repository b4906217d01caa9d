/*
 * Turns stable message codes into French or English text. A table built on first use joins the
 * built-in messages with those from family_messages and is only read after that. tr looks a code
 * up there, picks the language and fills the {name} placeholders from the caller's values.
 * Language choice falls back to French throughout.
 */
#include "server/i18n.hpp"

#include <unordered_map>

namespace dojova {

// Only the first two bytes are tested, in either case, so "en" and "EN-us" both give en. In a list
// such as "fr, en" the first entry decides. The size check keeps an empty or one-letter text from
// being read past its end.
Lang parse_lang(std::string_view t) {
  if (t.size() >= 2 && (t[0] == 'e' || t[0] == 'E') && (t[1] == 'n' || t[1] == 'N'))
    return Lang::en;
  return Lang::fr;
}

const char* lang_code(Lang l) {
  return l == Lang::en ? "en" : "fr";
}

namespace {
struct Text {
  const char* fr;
  const char* en;
};

// Keys are views and Text holds bare pointers, so nothing here owns a string. Literals live as
// long as the program; the strings behind family_messages must last as long too.
const std::unordered_map<std::string_view, Text>& catalog() {
  // The lambda runs once, on the first call, and the language makes other threads wait for it. The
  // table is const afterwards, so lookups need no lock.
  static const std::unordered_map<std::string_view, Text> c = [] {
    std::unordered_map<std::string_view, Text> c = {
        // generic
        {"internal_error",
         {"Une erreur technique est survenue. Réessayez plus tard.",
          "A technical error occurred. Please try again later."}},
        {"not_found", {"Ressource introuvable.", "Resource not found."}},
        {"method_not_allowed",
         {"Méthode non autorisée pour cette adresse.", "Method not allowed for this address."}},
        {"unauthorized", {"Authentification requise.", "Authentication required."}},
        {"websocket_needs_tls",
         {"Les canaux temps réel passent par une connexion chiffrée (wss).",
          "Real-time channels need an encrypted connection (wss)."}},
        {"token_expired",
         {"Session expirée. Reconnectez-vous.", "Session expired. Please log in again."}},
        {"forbidden",
         {"Vous n'avez pas les droits nécessaires pour cette action.",
          "You don't have the required permissions for this action."}},
        {"bad_request", {"Requête invalide.", "Invalid request."}},
        {"invalid_json",
         {"Le corps de la requête n'est pas un JSON valide.",
          "The request body is not valid JSON."}},
        {"validation_failed",
         {"Les informations fournies sont invalides.", "The information provided is invalid."}},
        {"payload_too_large", {"La requête est trop volumineuse.", "The request is too large."}},
        {"origin_not_allowed", {"Origine non autorisée.", "Origin not allowed."}},
        {"rate_limited",
         {"Trop de tentatives. Réessayez dans {wait}.", "Too many attempts. Try again in {wait}."}},
        {"idempotency_key_reused",
         {"Cette clé d'idempotence a déjà servi pour une autre requête.",
          "This idempotency key was already used for another request."}},
        {"idempotency_in_progress",
         {"Une requête avec cette clé d'idempotence est en cours.",
          "A request with this idempotency key is in progress."}},
        {"invalid_idempotency_key", {"Clé d'idempotence invalide.", "Invalid idempotency key."}},
        {"server_busy",
         {"Le service est très sollicité. Réessayez dans un instant.",
          "The service is very busy. Please retry shortly."}},
        {"service_unavailable",
         {"Le service s'arrête. Réessayez dans un instant.",
          "The service is shutting down. Please retry shortly."}},
        // field errors
        {"required", {"Ce champ est obligatoire.", "This field is required."}},
        {"wrong_type", {"Ce champ n'a pas le bon type.", "This field has the wrong type."}},
        {"unknown_field", {"Ce champ n'est pas accepté.", "This field is not accepted."}},
        {"too_long",
         {"Ce champ est trop long (au plus {max} caractères).",
          "This field is too long (at most {max} characters)."}},
        {"invalid_characters",
         {"Ce champ contient des caractères interdits.",
          "This field contains forbidden characters."}},
        {"invalid_email", {"Adresse e-mail invalide.", "Invalid email."}},
        {"invalid_date", {"Date invalide.", "Invalid date."}},
        {"invalid_value", {"Valeur invalide.", "Invalid value."}},
        {"invalid_format", {"Format invalide.", "Invalid format."}},
        {"password_min_length",
         {"Le mot de passe doit contenir au moins 8 caractères",
          "Password must be at least 8 characters"}},
        {"password_max_length",
         {"Le mot de passe ne doit pas dépasser 50 caractères",
          "Password must not exceed 50 characters"}},
        {"password_uppercase",
         {"Le mot de passe doit contenir une lettre majuscule",
          "Password must contain an uppercase letter"}},
        {"password_digit",
         {"Le mot de passe doit contenir un chiffre", "Password must contain a digit"}},
        {"password_special",
         {"Le mot de passe doit contenir un caractère spécial (!@#$%^&*...)",
          "Password must contain a special character (!@#$%^&*...)"}},
    };
    // emplace leaves an existing entry alone: a family message whose code is already in the table
    // is dropped and the built-in text stays. Between two families the first one listed wins.
    for (const auto& m : family_messages()) c.emplace(m.code, Text{m.text.fr, m.text.en});
    return c;
  }();
  return c;
}
}  // namespace

std::string tr(std::string_view code, Lang lang, const std::map<std::string, std::string>& vars) {
  const auto& c = catalog();
  auto it = c.find(code);
  std::string text =
      it == c.end() ? std::string(code) : (lang == Lang::en ? it->second.en : it->second.fr);
  for (const auto& [k, v] : vars) {
    const std::string needle = "{" + k + "}";
    // The search resumes after the inserted value, so a value containing its own placeholder
    // cannot loop forever. With wait set to "30 s", "Try again in {wait}." becomes "Try again in
    // 30 s."; a placeholder without a variable stays as it is.
    for (auto pos = text.find(needle); pos != std::string::npos;
         pos = text.find(needle, pos + v.size()))
      text.replace(pos, needle.size(), v);
  }
  return text;
}

}  // namespace dojova

#include "server/i18n.hpp"

#include <unordered_map>

namespace dojova {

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

const std::unordered_map<std::string_view, Text>& catalog() {
  static const std::unordered_map<std::string_view, Text> c = {
      // generic
      {"internal_error",
       {"Une erreur technique est survenue. Réessayez plus tard.",
        "A technical error occurred. Please try again later."}},
      {"not_found", {"Ressource introuvable.", "Resource not found."}},
      {"method_not_allowed",
       {"Méthode non autorisée pour cette adresse.", "Method not allowed for this address."}},
      {"unauthorized", {"Authentification requise.", "Authentication required."}},
      {"token_expired",
       {"Session expirée. Reconnectez-vous.", "Session expired. Please log in again."}},
      {"forbidden",
       {"Vous n'avez pas les droits nécessaires pour cette action.",
        "You don't have the required permissions for this action."}},
      {"bad_request", {"Requête invalide.", "Invalid request."}},
      {"invalid_json",
       {"Le corps de la requête n'est pas un JSON valide.", "The request body is not valid JSON."}},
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
      // accounts
      {"weak_password",
       {"Le mot de passe ne respecte pas les règles de sécurité.",
        "The password does not meet the security rules."}},
      {"email_taken",
       {"Un compte existe déjà avec cet e-mail.", "An account already exists with this email."}},
      {"invalid_credentials", {"Email ou mot de passe incorrect", "Incorrect email or password"}},
      {"refresh_token_invalid",
       {"Session expirée. Reconnectez-vous.", "Session expired. Please log in again."}},
      {"refresh_token_reused",
       {"Session révoquée par sécurité. Reconnectez-vous.",
        "Session revoked for security reasons. Please log in again."}},
      {"mfa_invalid_code", {"Code invalide. Réessayez.", "Invalid code. Please try again."}},
      {"mfa_invalid_challenge",
       {"Session de vérification invalide ou expirée. Reconnectez-vous.",
        "Invalid or expired verification session. Please log in again."}},
      {"mfa_already_enabled",
       {"La double authentification est déjà activée.",
        "Two-factor authentication is already enabled."}},
      {"mfa_not_enabled",
       {"La double authentification n'est pas activée.",
        "Two-factor authentication is not enabled."}},
      {"mfa_setup_missing",
       {"Commencez par configurer la double authentification.",
        "Start the two-factor authentication setup first."}},
      {"invalid_token", {"Ce lien est invalide.", "This link is invalid."}},
      {"already_used", {"Ce lien a déjà été utilisé.", "This link has already been used."}},
      {"expired", {"Ce lien a expiré.", "This link has expired."}},
      {"user_not_found", {"Utilisateur introuvable.", "User not found."}},
      {"not_verified", {"Adresse e-mail non vérifiée.", "Email address not verified."}},
      {"verification_not_found",
       {"Demande de changement introuvable.", "Change request not found."}},
      {"invalid_code", {"Code de confirmation invalide.", "Invalid confirmation code."}},
      {"too_many_attempts", {"Trop de tentatives.", "Too many attempts."}},
      {"email_already_in_use",
       {"Cette adresse e-mail est déjà utilisée.", "This email address is already in use."}},
      {"last_admin",
       {"Le dernier administrateur de la plateforme ne peut pas supprimer son compte.",
        "The last platform administrator cannot delete their account."}},
      // success texts
      {"signup_done",
       {"Compte créé. Un e-mail de vérification a été envoyé.",
        "Account created. A verification email has been sent."}},
      {"verification_sent",
       {"Si un compte non vérifié existe pour cette adresse, un e-mail a été envoyé.",
        "If an unverified account exists for this address, an email has been sent."}},
      {"reset_sent", {"Email de réinitialisation envoyé", "Password reset email sent"}},
      {"password_reset_done",
       {"Mot de passe réinitialisé avec succès", "Password reset successfully"}},
      {"transfer_done", {"Compte transféré avec succès", "Account transferred successfully"}},
      {"email_verified", {"Adresse e-mail vérifiée.", "Email address verified."}},
      {"email_updated", {"Adresse e-mail mise à jour.", "Email address updated."}},
      {"logged_out", {"Déconnexion effectuée.", "Logged out."}},
      {"account_deleted", {"Compte supprimé.", "Account deleted."}},
      {"mfa_enabled", {"Double authentification activée.", "Two-factor authentication enabled."}},
      {"mfa_disabled",
       {"Double authentification désactivée.", "Two-factor authentication disabled."}},
      {"config_updated", {"Configuration mise à jour.", "Configuration updated."}},
      // e-mails
      {"mail_verify_subject",
       {"Vérifiez votre adresse e-mail Dojova", "Verify your Dojova email address"}},
      {"mail_verify_body",
       {"Bonjour {name},\n\nConfirmez votre adresse e-mail en ouvrant ce lien :\n{link}\n\nCe lien "
        "expire dans {hours} h et ne sert qu'une fois.\n\nL'équipe Dojova\n",
        "Hello {name},\n\nConfirm your email address by opening this link:\n{link}\n\nThis link "
        "expires in {hours} h and works once.\n\nThe Dojova team\n"}},
      {"mail_reset_subject",
       {"Réinitialisez votre mot de passe Dojova", "Reset your Dojova password"}},
      {"mail_reset_body",
       {"Bonjour {name},\n\nPour choisir un nouveau mot de passe, ouvrez ce lien :\n{link}\n\nCe "
        "lien expire dans {minutes} min et ne sert qu'une fois. Si vous n'avez rien demandé, "
        "ignorez ce message.\n\nL'équipe Dojova\n",
        "Hello {name},\n\nTo choose a new password, open this link:\n{link}\n\nThis link expires "
        "in {minutes} min and works once. If you did not ask for it, ignore this message.\n\nThe "
        "Dojova team\n"}},
      {"mail_email_change_subject",
       {"Confirmez votre nouvelle adresse e-mail", "Confirm your new email address"}},
      {"mail_email_change_body",
       {"Bonjour {name},\n\nConfirmez votre nouvelle adresse e-mail en ouvrant ce lien "
        ":\n{link}\n\nL'équipe Dojova\n",
        "Hello {name},\n\nConfirm your new email address by opening this link:\n{link}\n\nThe "
        "Dojova team\n"}},
      {"mail_transfer_subject", {"Activez votre compte Dojova", "Activate your Dojova account"}},
      {"mail_transfer_body",
       {"Bonjour {name},\n\nVotre académie vous a créé un compte. Activez-le en choisissant un mot "
        "de passe :\n{link}\n\nL'équipe Dojova\n",
        "Hello {name},\n\nYour academy created an account for you. Activate it by choosing a "
        "password:\n{link}\n\nThe Dojova team\n"}},
  };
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
    for (auto pos = text.find(needle); pos != std::string::npos;
         pos = text.find(needle, pos + v.size()))
      text.replace(pos, needle.size(), v);
  }
  return text;
}

}  // namespace dojova

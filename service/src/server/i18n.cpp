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
      {"too_many_attempts", {"Trop de tentatives.", "Too many attempts."}},
      {"email_already_in_use",
       {"Cette adresse e-mail est déjà utilisée.", "This email address is already in use."}},
      {"last_admin",
       {"Le dernier administrateur de la plateforme ne peut pas supprimer son compte.",
        "The last platform administrator cannot delete their account."}},
      // pictures
      {"picture_url_invalid",
       {"Adresse d'envoi de l'image invalide.", "Invalid picture upload address."}},
      {"picture_url_expired",
       {"L'adresse d'envoi de l'image a expiré. Recommencez l'envoi.",
        "The picture upload address has expired. Please upload again."}},
      {"picture_url_used",
       {"Cette adresse d'envoi a déjà servi. Recommencez l'envoi.",
        "This upload address has already been used. Please upload again."}},
      {"picture_wrong_content_type",
       {"L'image doit être envoyée au format JPEG (image/jpeg).",
        "The picture must be sent as JPEG (image/jpeg)."}},
      {"picture_too_large",
       {"L'image est trop volumineuse (au plus {max} Mo).",
        "The picture is too large (at most {max} MB)."}},
      {"picture_not_jpeg",
       {"Le fichier n'est pas une image JPEG valide.", "The file is not a valid JPEG picture."}},
      {"picture_too_many_pixels",
       {"L'image est trop grande (au plus {max} pixels de côté).",
        "The picture is too big (at most {max} pixels per side)."}},
      {"picture_not_found", {"Image introuvable.", "Picture not found."}},
      {"picture_not_yours",
       {"Cette image a été envoyée par un autre utilisateur.",
        "This picture was uploaded by another user."}},
      {"picture_not_uploaded",
       {"L'image n'a pas encore été envoyée.", "The picture has not been uploaded yet."}},
      {"picture_wrong_purpose",
       {"Cette image a été préparée pour un autre usage.",
        "This picture was prepared for another use."}},
      {"picture_already_used",
       {"Cette image est déjà utilisée ou a été retirée.",
        "This picture is already in use or has been removed."}},
      {"too_many_pending_pictures",
       {"Trop d'images en attente d'envoi. Réessayez plus tard.",
        "Too many pictures waiting to be uploaded. Please try again later."}},
      // academies and membership
      {"academy_not_found", {"Académie introuvable.", "Academy not found."}},
      {"invalid_code",
       {"Code invalide. Vérifiez-le et réessayez.", "Invalid code. Check it and try again."}},
      {"already_member",
       {"Vous êtes déjà membre de cette académie.", "You are already a member of this academy."}},
      {"draft_pending",
       {"Vous avez déjà une demande de création d'académie en cours d'examen.",
        "You already have an academy creation request under review."}},
      {"not_draft",
       {"Cette académie est déjà validée.", "This academy has already been approved."}},
      {"academy_is_draft",
       {"Cette académie attend encore sa validation.", "This academy is still awaiting approval."}},
      {"member_not_found",
       {"Ce membre n'appartient pas à l'académie.", "This member does not belong to the academy."}},
      {"invalid_transition",
       {"Cette action n'est pas possible pour ce membre dans son état actuel.",
        "This action is not possible for this member in their current state."}},
      {"main_owner_protected",
       {"Le propriétaire principal de l'académie ne peut pas être modifié ainsi.",
        "The academy's main owner cannot be changed this way."}},
      {"main_owner_only",
       {"Seul le propriétaire principal peut gérer les propriétaires.",
        "Only the main owner can manage the owners."}},
      {"protected_member",
       {"Les propriétaires et les administrateurs ne peuvent pas être exclus.",
        "Owners and administrators cannot be excluded."}},
      {"already_invited",
       {"Une invitation est déjà en attente pour cette adresse.",
        "An invitation is already pending for this address."}},
      {"invitation_not_found", {"Invitation introuvable.", "Invitation not found."}},
      {"invitation_used",
       {"Cette invitation a déjà été utilisée.", "This invitation has already been used."}},
      {"address_not_found", {"Adresse introuvable.", "Address not found."}},
      {"last_address",
       {"Une académie doit garder au moins une adresse.",
        "An academy must keep at least one address."}},
      {"too_many_addresses",
       {"Une académie ne peut pas avoir plus de 20 adresses.",
        "An academy cannot have more than 20 addresses."}},
      {"primary_required",
       {"Choisissez une autre adresse principale plutôt que de retirer celle-ci.",
        "Choose another primary address instead of removing this one."}},
      {"invalid_query",
       {"Les paramètres de la requête sont invalides.", "The query parameters are invalid."}},
      {"invalid_url", {"Adresse web invalide.", "Invalid URL."}},
      {"invalid_phone", {"Numéro de téléphone invalide.", "Invalid phone number."}},
      {"at_least_one_link_required",
       {"Indiquez au moins un lien : site web, Instagram ou Facebook.",
        "Enter at least one link: website, Instagram or Facebook."}},
      {"multiple_primary",
       {"Une seule adresse peut être principale.", "Only one address can be the primary one."}},
      {"too_many", {"Trop d'éléments (au plus {max}).", "Too many items (at most {max})."}},
      {"min_length",
       {"Le code doit contenir au moins {min} caractères.",
        "Code must be at least {min} characters."}},
      {"unknown_sport", {"Sport inconnu.", "Unknown sport."}},
      {"role_professor", {"professeur", "professor"}},
      {"role_student", {"élève", "student"}},
      {"mail_academy_validated_subject",
       {"Votre académie {academy} est validée", "Your academy {academy} has been approved"}},
      {"mail_academy_validated_body",
       {"Bonjour {name},\n\nBonne nouvelle : votre académie {academy} a été validée. Vous pouvez "
        "dès maintenant la configurer et inviter vos membres :\n{link}\n\nL'équipe Dojova\n",
        "Hello {name},\n\nGood news: your academy {academy} has been approved. You can now set it "
        "up and invite your members:\n{link}\n\nThe Dojova team\n"}},
      {"mail_invitation_subject",
       {"Invitation à rejoindre {academy} sur Dojova", "Invitation to join {academy} on Dojova"}},
      {"mail_invitation_body",
       {"Bonjour,\n\n{academy} vous invite à le rejoindre sur Dojova en tant que {role}. Ouvrez ce "
        "lien pour rejoindre l'académie :\n{link}\n\nOu saisissez le code {code} dans "
        "l'application.\n\nL'équipe Dojova\n",
        "Hello,\n\n{academy} invites you to join it on Dojova as a {role}. Open this link to join "
        "the academy:\n{link}\n\nOr enter the code {code} in the app.\n\nThe Dojova team\n"}},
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

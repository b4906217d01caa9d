// The auth family: what it registers with the service.
#include "app/family.hpp"
#include "auth/routes.hpp"

namespace dojova {

// Describes the auth family as data: a name, a function that builds its routes and a table of
// texts. Calling this registers nothing and needs no context, because the routes are built only
// when the caller invokes f.routes with an AppContext.
Family family_auth() {
  Family f;
  f.name = "auth";
  // The lambda captures nothing and receives the context when it is called. The handlers built by
  // mfa_routes keep a reference to that context, so it has to live as long as the returned table.
  f.routes = [](AppContext& ctx) {
    RouteTable t;
    // The entries are moved out of the table each call returns, which avoids copying their paths
    // and handlers. The general auth routes come first and the second-factor routes after them,
    // and that order is kept in the result.
    for (auto& r : auth::routes(ctx)) t.push_back(std::move(r));
    for (auto& r : auth::mfa_routes(ctx)) t.push_back(std::move(r));
    return t;
  };
  // Each key maps to a pair of texts, French first and English second; swapping them would show
  // users the wrong language. The keys are shared with the handlers: mfa.cpp throws ApiError with
  // codes such as "mfa_invalid_code" and passes "mfa_enabled" to tr, so renaming a key means
  // changing its uses as well. Words in braces, such as {name}, {link}, {hours} and {minutes}, are
  // placeholders and have to be spelled the same in both languages. Neighbouring string literals
  // join without a separator, so a space at a break has to be inside the quotes.
  f.messages = {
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
      {"not_verified", {"Adresse e-mail non vérifiée.", "Email address not verified."}},
      {"verification_not_found",
       {"Demande de changement introuvable.", "Change request not found."}},
      {"too_many_attempts", {"Trop de tentatives.", "Too many attempts."}},
      {"email_already_in_use",
       {"Cette adresse e-mail est déjà utilisée.", "This email address is already in use."}},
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
      {"mfa_enabled", {"Double authentification activée.", "Two-factor authentication enabled."}},
      {"mfa_disabled",
       {"Double authentification désactivée.", "Two-factor authentication disabled."}},
      {"mail_verify_subject",
       {"Vérifiez votre adresse e-mail Dojova", "Verify your Dojova email address"}},
      {"mail_verify_body",
       {"Bonjour {name},\n\nConfirmez votre adresse e-mail en ouvrant ce lien :\n{link}\n\nCe "
        "lien "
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
       {"Bonjour {name},\n\nVotre académie vous a créé un compte. Activez-le en choisissant un "
        "mot "
        "de passe :\n{link}\n\nL'équipe Dojova\n",
        "Hello {name},\n\nYour academy created an account for you. Activate it by choosing a "
        "password:\n{link}\n\nThe Dojova team\n"}},
  };
  // The family is returned by value with its routes function and texts inside, so it depends on no
  // local of this function. To add a route to the family, extend one of the two tables joined
  // above; to add an answer text, give it a new key with both languages.
  return f;
}

}  // namespace dojova

// The pictures family: what it registers with the service.
#include "app/family.hpp"
#include "pictures/pictures.hpp"

namespace dojova {

// Builds the pictures entry from its name, its routes and the texts for its message keys. The keys
// are plain strings and must match the ones the handlers raise.
Family family_pictures() {
  Family f;
  f.name = "pictures";
  // Runs when the service asks for the routes, and passes on the table from pictures::routes
  // unchanged.
  f.routes = [](AppContext& ctx) { return pictures::routes(ctx); };
  // French comes first, then English, with the same names in braces in both. {max} changes its
  // unit with the key: megabytes in picture_too_large, pixels per side in picture_too_many_pixels.
  // The caller must pass a number already in that unit. The short reasons from inspect_jpeg, such
  // as "too_many_pixels", are not keys of this table and have to be mapped to one before a user
  // sees a text.
  f.messages = {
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
  };
  return f;
}

}  // namespace dojova

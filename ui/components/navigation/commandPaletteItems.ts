/** One row of the command palette: a place to go or a screen to open. */
export interface PaletteItem {
  /** `commandPalette:items.*` */
  key: string;
  kind: 'navigation' | 'action';
  path: string;
  icon: string;
  audience: 'everyone' | 'academyManagers' | 'administrators' | 'academyOwners';
  /** Matched as well as the label, in English and French, so either language finds the row. */
  keywords: string[];
}

export const PALETTE_ITEMS: PaletteItem[] = [
  {
    key: 'agenda',
    kind: 'navigation',
    path: '/',
    icon: 'event',
    audience: 'everyone',
    keywords: ['schedule', 'agenda', 'calendar', 'planning', 'cours', 'classes', 'home', 'accueil'],
  },
  {
    key: 'academy',
    kind: 'navigation',
    path: '/feed',
    icon: 'groups',
    audience: 'everyone',
    keywords: ['academy', 'académie', 'feed', 'fil', 'posts', 'shop', 'boutique'],
  },
  {
    key: 'discover',
    kind: 'navigation',
    path: '/discover',
    icon: 'emoji_events',
    audience: 'everyone',
    keywords: ['competitions', 'compétitions', 'tournament', 'tournoi', 'discover', 'découvrir'],
  },
  {
    key: 'ranking',
    kind: 'navigation',
    path: '/classement',
    icon: 'leaderboard',
    audience: 'everyone',
    keywords: ['ranking', 'classement', 'leaderboard', 'podium'],
  },
  {
    key: 'profile',
    kind: 'navigation',
    path: '/profil',
    icon: 'person',
    audience: 'everyone',
    keywords: ['profile', 'profil', 'account', 'compte', 'settings', 'paramètres'],
  },
  {
    key: 'dashboard',
    kind: 'navigation',
    path: '/owner/dashboard',
    icon: 'dashboard',
    audience: 'academyManagers',
    keywords: ['dashboard', 'tableau de bord', 'management', 'gestion', 'owner'],
  },
  {
    key: 'academyEdit',
    kind: 'navigation',
    path: '/owner/academy-edit',
    icon: 'edit',
    audience: 'academyManagers',
    keywords: ['edit academy', 'modifier', 'académie', 'settings', 'paramètres'],
  },
  {
    key: 'users',
    kind: 'navigation',
    path: '/owner/users',
    icon: 'people',
    audience: 'academyManagers',
    keywords: ['members', 'membres', 'users', 'utilisateurs', 'students', 'élèves'],
  },
  {
    key: 'classes',
    kind: 'navigation',
    path: '/owner/classes',
    icon: 'class',
    audience: 'academyManagers',
    keywords: ['classes', 'cours', 'courses', 'lessons'],
  },
  {
    key: 'graduations',
    kind: 'navigation',
    path: '/owner/graduation-paths',
    icon: 'military_tech',
    audience: 'academyManagers',
    keywords: ['graduation', 'grades', 'belts', 'ceintures', 'parcours'],
  },
  {
    key: 'materials',
    kind: 'navigation',
    path: '/owner/materials',
    icon: 'menu_book',
    audience: 'academyManagers',
    keywords: ['materials', 'supports', 'library', 'bibliothèque', 'videos', 'vidéos'],
  },
  {
    key: 'tags',
    kind: 'navigation',
    path: '/owner/tags',
    icon: 'sell',
    audience: 'academyManagers',
    keywords: ['tags', 'étiquettes', 'labels'],
  },
  {
    key: 'attention',
    kind: 'navigation',
    path: '/owner/attention',
    icon: 'priority_high',
    audience: 'academyManagers',
    keywords: ['attention', 'difficulty', 'difficulté', 'alerts', 'alertes'],
  },
  {
    key: 'ratings',
    kind: 'navigation',
    path: '/owner/ratings',
    icon: 'star',
    audience: 'academyManagers',
    keywords: ['ratings', 'reviews', 'notes', 'avis', 'évaluations'],
  },
  {
    key: 'statistics',
    kind: 'navigation',
    path: '/owner/statistics',
    icon: 'insights',
    audience: 'academyManagers',
    keywords: ['statistics', 'statistiques', 'stats', 'analytics', 'analyses'],
  },
  {
    key: 'addresses',
    kind: 'navigation',
    path: '/owner/addresses',
    icon: 'place',
    audience: 'academyManagers',
    keywords: ['addresses', 'adresses', 'locations', 'lieux', 'places'],
  },
  {
    key: 'products',
    kind: 'navigation',
    path: '/owner/products',
    icon: 'inventory_2',
    audience: 'academyManagers',
    keywords: ['products', 'produits', 'plans', 'formules', 'offers', 'offres'],
  },
  {
    key: 'subscriptions',
    kind: 'navigation',
    path: '/owner/subscriptions',
    icon: 'card_membership',
    audience: 'academyManagers',
    keywords: ['subscriptions', 'abonnements', 'memberships', 'adhésions'],
  },
  {
    key: 'admin',
    kind: 'navigation',
    path: '/admin',
    icon: 'admin_panel_settings',
    audience: 'administrators',
    keywords: ['administration', 'admin', 'platform', 'plateforme'],
  },
  {
    key: 'adminAcademies',
    kind: 'navigation',
    path: '/admin/academies',
    icon: 'domain',
    audience: 'administrators',
    keywords: ['academies', 'académies', 'clubs', 'admin'],
  },
  {
    key: 'adminUsers',
    kind: 'navigation',
    path: '/admin/users',
    icon: 'manage_accounts',
    audience: 'administrators',
    keywords: ['users', 'utilisateurs', 'accounts', 'comptes', 'admin'],
  },
  {
    key: 'adminClasses',
    kind: 'navigation',
    path: '/admin/classes',
    icon: 'class',
    audience: 'administrators',
    keywords: ['classes', 'cours', 'admin'],
  },
  {
    key: 'adminStages',
    kind: 'navigation',
    path: '/admin/stages',
    icon: 'event_available',
    audience: 'administrators',
    keywords: ['workshops', 'stages', 'seminars', 'séminaires', 'admin'],
  },
  {
    key: 'createClass',
    kind: 'action',
    path: '/class-form',
    icon: 'add_circle',
    audience: 'academyOwners',
    keywords: ['create class', 'new class', 'créer un cours', 'nouveau cours', 'add'],
  },
  {
    key: 'createStage',
    kind: 'action',
    path: '/stage-form',
    icon: 'add_circle',
    audience: 'academyOwners',
    keywords: ['create workshop', 'new workshop', 'créer un stage', 'nouveau stage'],
  },
  {
    key: 'createPost',
    kind: 'action',
    path: '/create-post',
    icon: 'post_add',
    audience: 'academyOwners',
    keywords: ['create post', 'new post', 'publier', 'créer une publication'],
  },
  {
    key: 'editProfile',
    kind: 'action',
    path: '/edit-profile',
    icon: 'manage_accounts',
    audience: 'everyone',
    keywords: ['edit profile', 'modifier mon profil', 'account', 'compte'],
  },
];

export interface PaletteRoles {
  isAcademyManager: boolean;
  isAdmin: boolean;
  isAcademyOwner: boolean;
}

function allowed(item: PaletteItem, roles: PaletteRoles): boolean {
  switch (item.audience) {
    case 'everyone':
      return true;
    case 'academyManagers':
      return roles.isAcademyManager;
    case 'administrators':
      return roles.isAdmin;
    case 'academyOwners':
      return roles.isAcademyOwner;
  }
}

/**
 * The rows the user may run that match the query: label or a keyword containing the trimmed
 * query, case ignored. A blank query lists everything the user may run.
 */
export function matchingItems(
  query: string,
  roles: PaletteRoles,
  labelOf: (item: PaletteItem) => string,
): PaletteItem[] {
  const needle = query.trim().toLowerCase();
  return PALETTE_ITEMS.filter((item) => {
    if (!allowed(item, roles)) return false;
    if (!needle) return true;
    return [labelOf(item), ...item.keywords].some((text) => text.toLowerCase().includes(needle));
  });
}

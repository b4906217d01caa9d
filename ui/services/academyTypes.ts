/** The academy records the service answers with, apart from the table that fetches them. */
export type AcademySize = '0-10' | '10-50' | '50-100' | '100+';

/** One place of an academy. `place_id` is the place search's id, or `MANUAL_<ms>` when typed by hand. */
export interface AcademyAddress {
  id: number;
  name: string;
  place_id: string;
  description?: string | null;
  is_primary: boolean;
  formatted_address?: string | null;
  latitude?: number | null;
  longitude?: number | null;
  street_number?: string | null;
  street_name?: string | null;
  city?: string | null;
  postal_code?: string | null;
  country?: string | null;
  country_code?: string | null;
}

export interface AcademySport {
  id: number;
  name: string;
  slug: string;
  kind?: string;
}

/**
 * One academy as the client keeps it. The service names some fields differently depending on
 * the endpoint; `mapAcademy` settles each on one name so screens never have to guess.
 */
export interface Academy {
  id: number;
  name: string;
  description?: string | null;
  address?: string | null;
  phone?: string | null;
  email?: string | null;
  website?: string | null;
  instagram_url?: string | null;
  facebook_url?: string | null;
  size?: AcademySize | null;
  profile_picture_id?: number | string | null;
  profilePictureUrl?: string | null;
  profile_picture_url?: string | null;
  join_code?: string | null;
  /** A creation request the platform has not approved yet. */
  draft?: boolean;
  owner_id?: number | null;
  addresses?: AcademyAddress[];
  enableCompetitionFiltering?: boolean;
  slug?: string | null;
  has_landing_page?: boolean;
  show_description?: boolean;
  show_info?: boolean;
  show_schedule?: boolean;
  show_team?: boolean;
  show_pricing?: boolean;
  coverPictureId?: number | string | null;
  coverPictureUrl?: string | null;
  /** Always a list once mapped. */
  sports?: AcademySport[];
  platform_fee_percent?: number | null;
  onboarding_completed?: boolean;
  createdAt?: string;
  updatedAt?: string;
  [field: string]: unknown;
}

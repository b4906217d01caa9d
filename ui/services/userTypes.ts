/** The signed-in user's record, apart from the table that fetches it. */
/** One membership of the user: his role and standing in one academy. */
export interface UserRoleEntry {
  academy_id: number;
  role: string;
  status: string;
  createdAt?: string;
  updatedAt?: string;
}

export interface UserAcademy {
  id: number;
  owner_id?: number | null;
  name: string;
  description?: string | null;
  createdAt?: string;
  updatedAt?: string;
  join_code?: string | null;
  draft?: boolean;
  [field: string]: unknown;
}

/** The signed-in user. Every field the service sends is carried along; these are the ones read. */
export interface User {
  id: number;
  email: string;
  firstName: string;
  lastName: string;
  role?: string;
  status?: string;
  category?: string;
  is_admin?: boolean;
  user_roles: UserRoleEntry[];
  academy?: UserAcademy | null;
  academy_id?: number | null;
  birthday?: string;
  phoneNumber?: string;
  country?: string;
  gender?: 'male' | 'female';
  beltColor?: string;
  weightCategory?: string;
  ageCategory?: string;
  profilePictureUrl?: string;
  condition?: string;
  conditionDescription?: string;
  [field: string]: unknown;
}

import { createContext } from 'react';
import type { SignupData, User } from '@/services/authApi';

export interface AuthContextValue {
  user: User | null;
  isLoading: boolean;
  isInitializing: boolean;
  isAuthenticated: boolean;
  login(email: string, password: string): Promise<void>;
  signup(
    email: string,
    password: string,
    firstName: string,
    lastName: string,
    birthday: string,
    beltColor: string,
    gender: string,
    weightCategory: string,
    phoneNumber: string,
    skipNavigation?: boolean,
  ): Promise<User>;
  logout(): Promise<void>;
  refreshUserProfile(): Promise<User>;
  refreshToken(): Promise<void>;
}

export const AuthContext = createContext<AuthContextValue | null>(null);

export type { SignupData };

import { Avatar } from '@mantine/core';
import { beltDisplayColors } from '@/constants/belts';
import type { User } from '@/services/authApi';
import { fullNameOf, initialsOf } from '@/utils/profileDisplay';

/** The user's photo, else his initials, ringed with his belt's colour. */
export function ProfileAvatar({ user, size }: { user: User; size: number }) {
  const [primary, secondary] = user.beltColor
    ? beltDisplayColors(user.beltColor)
    : ['var(--mantine-color-gray-4)'];
  const ring = Math.max(3, Math.round(size / 30));
  return (
    <div
      style={{
        width: size + ring * 2,
        height: size + ring * 2,
        borderRadius: '50%',
        padding: ring,
        background: secondary ? `linear-gradient(90deg, ${primary} 50%, ${secondary} 50%)` : primary,
        boxShadow: '0 0 0 1px var(--mantine-color-default-border)',
      }}
      data-testid="profile-avatar"
    >
      <Avatar
        src={user.profilePictureUrl || null}
        alt={fullNameOf(user) ?? user.email}
        size={size}
        radius={size}
        color="initials"
        name={fullNameOf(user) ?? undefined}
        styles={{ root: { fontSize: size / 3 } }}
      >
        {initialsOf(user)}
      </Avatar>
    </div>
  );
}

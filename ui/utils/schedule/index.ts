export * from '@/utils/schedule/zoneTime';
export * from '@/utils/schedule/eventTimes';
export * from '@/utils/schedule/windows';
export * from '@/utils/schedule/selection';
export * from '@/utils/schedule/ownerClasses';
export * from '@/utils/schedule/allPages';
export * from '@/utils/schedule/subscriptionFilter';
export * from '@/utils/schedule/enrolledItems';

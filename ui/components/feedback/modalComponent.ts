// Its own module so that the modal becomes a chunk of its own (see LazyModal).
export { Modal as default } from '@mantine/core';

"""A stand-in for the photo-library application: only what the native modules ask of it."""

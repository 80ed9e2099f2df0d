// Placeholder so a module without sources still forms a library.

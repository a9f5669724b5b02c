// Placeholder: the parser is being built.

// Placeholder: the lexer is being built.

// Placeholder: the table modules are being built.

// Placeholder: the client library is being built.

// Placeholder: the transport is being built.

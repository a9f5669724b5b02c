#pragma once
// The client side's one way out on an internal fault. Every layer above the
// engine (the transport, the client library, the table modules, the phone
// book) ends here after it has reported the fault, never through a bare
// exit: the process holds the engine, so its data is saved first.

// Ends the process through the engine's exit path: every database saved
// once, status 1. Never returns.
[[noreturn]] void ClientFaultExit();

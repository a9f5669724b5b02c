#include "sqlfront/transport/fault_exit.h"

#include "engine/engine.h"

void ClientFaultExit() {
  // The engine's exit ignores the status it is given and always ends with 1.
  tamrin::DB_EmergencyExit(1);
}

#pragma once
// The process-wide state of the client statement API: the BEGIN depth, the
// most recently opened handle, and the client error buffer with its flag.

#include <string>

struct DBHANDLE;

struct DbClientState {
  // Nesting level of dbbegin/dbend: one counter for the whole process, so
  // that only the outermost pair of nested operations sends BEGIN and END.
  int begin_depth = 0;
  // The handle and full name of the latest dbopen, for dbbegin to reconnect.
  // Not owned; a handle clears it when it goes away.
  DBHANDLE* last_handle = nullptr;
  std::string last_name;
  // Messages of the latest client call (at most kClientErrorBufferMax).
  std::string error_buffer;
  // 1: messages go straight to the error reporter; 0: into error_buffer.
  int direct = 1;
};

DbClientState& TheDbClient();

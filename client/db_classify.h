#pragma once
// The classification rule shared by the statement operations.

#include "sqlfront/transport/result.h"

// The message for each failing client status; a %s in it takes the name
// given to DB_Classify.
struct ClassifyMessages {
  const char* bad_response;
  const char* fatal_error;
  const char* nonfatal_error;
};

// Messages that name the whole statement.
inline constexpr ClassifyMessages kStatementNamed{"BAD RESPONSE to %s command.\n",
                                                  "FATAL ERROR occured in %s command.\n",
                                                  "NONFATAL ERROR occured in %s command.\n"};

// 1 for a succeeding status; 0 after the status's message and "Error: " with
// the result's error text.
[[nodiscard]] int DB_Classify(int status, const ClassifyMessages& messages, const char* name,
                              DBresult& result);

#pragma once
// Messages of the client statement API. They are either handed straight to
// the engine-wide error reporter or collected in the client error buffer,
// which the application prints when it reports a failure.

#include <string>

inline constexpr int kClientErrorBufferMax = 999;

// Collect from now on / report at once from now on (the start).
void DB_Messages_Collect();
void DB_Messages_Direct();
// Gives the collected text, as it stands, to the error reporter.
void DB_Print_Error();

// Formats like printf and reports or collects the text. While collecting, a
// text that would take the buffer past kClientErrorBufferMax characters is
// cut so that the buffer holds exactly that many.
void DB_Message(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Empties the client error buffer; every call that talks to the engine does
// this first, so the buffer holds the messages of the latest one.
void DB_Messages_Clear();
// The collected text.
const std::string& DB_Messages_Text();

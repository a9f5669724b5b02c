// Commands whose modules are not written yet: each does nothing for now.
// Whoever writes a command deletes its definition here.
#include "app/commands.h"

void Cmd_Status(AppState&) {}
void Cmd_Add(AppState&) {}
void Cmd_Change(AppState&) {}
void Cmd_Delete(AppState&) {}
void Cmd_Find(AppState&) {}
void Cmd_List(AppState&) {}
void Cmd_Save(AppState&) {}
void Cmd_Import(AppState&) {}
void Cmd_Export(AppState&) {}
void Cmd_NewPassword(AppState&) {}
void Cmd_ClearPassword(AppState&) {}

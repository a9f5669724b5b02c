#pragma once
// The actions behind the command letters of the command loop.

#include "app/app_state.h"

void Cmd_Help(AppState& app);           // h
void Cmd_Status(AppState& app);         // t: the number of entries
void Cmd_Add(AppState& app);            // a
void Cmd_Change(AppState& app);         // c
void Cmd_Delete(AppState& app);         // d
void Cmd_Find(AppState& app);           // f: full display
void Cmd_List(AppState& app);           // l: names only
void Cmd_Save(AppState& app);           // s
void Cmd_Generic(AppState& app);        // g: SQL typed by the user
void Cmd_Import(AppState& app);         // i
void Cmd_Export(AppState& app);         // e
void Cmd_NewPassword(AppState& app);    // n
void Cmd_ClearPassword(AppState& app);  // r

/*
 * Holds the one state object, built on the first call and shared by reference.
 */
#include "client/db_client_state.h"

DbClientState& TheDbClient() {
  static DbClientState state;
  return state;
}

#pragma once
// The vocabulary shared by the client, the SQL front end and the engine:
// one-byte token codes, column type codes (which are token codes too) and
// the command bytes of requests. Token codes above 0x7F are compared as
// unsigned bytes everywhere.

#include <cstdint>

using Token = uint8_t;

// Column data types; the same byte names a type in CREATE TABLE, tags a typed
// value in a request and describes a column in a result.
inline constexpr Token DBTK_CHARACTER = '0';
inline constexpr Token DBTK_SMALLINT = '1';
inline constexpr Token DBTK_INTEGER = '2';
inline constexpr Token DBTK_FLOAT = '3';
inline constexpr Token DBTK_DATE = '4';
inline constexpr Token DBTK_TIME = '5';
inline constexpr Token DBTK_TIMESTAMP = '6';
inline constexpr Token DBTK_BINARY = 0xA6;

// Value tokens (always followed by a payload).
inline constexpr Token DBTK_IDENTIFIER = 'a';
inline constexpr Token DBTK_ERRMSG = 'b';
inline constexpr Token DBTK_SMALLINTVAL = 'c';
inline constexpr Token DBTK_INTEGERVAL = 'd';
inline constexpr Token DBTK_FLOATVAL = 'e';
inline constexpr Token DBTK_STRINGVAL = 'f';
inline constexpr Token DBTK_RESULTVAL = 'h';
inline constexpr Token DBTK_BOOLVAL = 'i';

// Statement keywords.
inline constexpr Token DBTK_CREATEDATABASE = 'k';
inline constexpr Token DBTK_CREATETABLE = 'l';
inline constexpr Token DBTK_CREATEINDEX = 'm';
inline constexpr Token DBTK_CREATEUNIQUEINDEX = 'n';
inline constexpr Token DBTK_DROPDATABASE = 'o';
inline constexpr Token DBTK_DROPTABLE = 'p';
inline constexpr Token DBTK_DROPINDEX = 'q';
inline constexpr Token DBTK_INSERTINTO = 'r';
inline constexpr Token DBTK_UPDATE = 's';
inline constexpr Token DBTK_DELETEFROM = 't';
inline constexpr Token DBTK_SELECT = 'u';
inline constexpr Token DBTK_DECLARE = '$';
inline constexpr Token DBTK_FETCH = 0xA7;
inline constexpr Token DBTK_CLOSE = '&';
inline constexpr Token DBTK_BEGIN = ')';
inline constexpr Token DBTK_COMMIT = '/';
inline constexpr Token DBTK_ABORT = '(';
inline constexpr Token DBTK_SHOW = '8';
inline constexpr Token DBTK_SAVE = '{';
inline constexpr Token DBTK_SET = 'U';
inline constexpr Token DBTK_STOP = 0xD6;
inline constexpr Token DBTK_MAX = 'J';

// Other keywords.
inline constexpr Token DBTK_FROM = 'v';
inline constexpr Token DBTK_WHERE = 'w';
inline constexpr Token DBTK_ORDERBY = 'H';
inline constexpr Token DBTK_ASC = '[';
inline constexpr Token DBTK_DESC = ']';
inline constexpr Token DBTK_DISTINCT = '7';
inline constexpr Token DBTK_COUNT = 'C';
inline constexpr Token DBTK_MIN = 'I';
inline constexpr Token DBTK_VALUES = 'X';
inline constexpr Token DBTK_CURSOR = 'Z';
inline constexpr Token DBTK_FOR = '!';
inline constexpr Token DBTK_ALL = '%';
inline constexpr Token DBTK_ON = 'j';
inline constexpr Token DBTK_TABLE = '?';
inline constexpr Token DBTK_TABLES = 0xFC;
inline constexpr Token DBTK_INDEX = '9';
inline constexpr Token DBTK_INDICES = 0xE4;
inline constexpr Token DBTK_DATABASE = '}';
inline constexpr Token DBTK_DATABASES = 0xF6;
inline constexpr Token DBTK_STATIC = 0xDF;
inline constexpr Token DBTK_SECURE = 0xC4;
inline constexpr Token DBTK_NULL = 'F';

// Operators and punctuation.
inline constexpr Token DBTK_AND = 'y';
inline constexpr Token DBTK_OR = 'z';
inline constexpr Token DBTK_NOT = 'T';
inline constexpr Token DBTK_IN = 'M';
inline constexpr Token DBTK_BETWEEN = 'Y';
inline constexpr Token DBTK_LIKE = 'V';
inline constexpr Token DBTK_EXISTS = 'L';
inline constexpr Token DBTK_SELECTEXISTS = '=';
inline constexpr Token DBTK_LT = 'N';
inline constexpr Token DBTK_GT = 'O';
inline constexpr Token DBTK_LE = 'P';
inline constexpr Token DBTK_GE = 'Q';
inline constexpr Token DBTK_EQ = 'R';
inline constexpr Token DBTK_NE = 'S';
inline constexpr Token DBTK_LPAREN = 'A';
inline constexpr Token DBTK_RPAREN = 'B';
inline constexpr Token DBTK_DOT = 'D';
inline constexpr Token DBTK_COMMA = 'E';
inline constexpr Token DBTK_STAR = 'W';
inline constexpr Token DBTK_END = 'x';
inline constexpr Token DBTK_NONE = '-';

// Command bytes: the first byte of a request.
inline constexpr uint8_t CMD_CONNECT = '1';
inline constexpr uint8_t CMD_DISCONNECT = '2';
inline constexpr uint8_t CMD_CREATEDATABASE = '3';
inline constexpr uint8_t CMD_DROPDATABASE = '4';
inline constexpr uint8_t CMD_CREATETABLE = '5';
inline constexpr uint8_t CMD_DROPTABLE = '6';
inline constexpr uint8_t CMD_CREATEINDEX = '7';
inline constexpr uint8_t CMD_CREATEUNIQUEINDEX = '8';
inline constexpr uint8_t CMD_DROPINDEX = '9';
inline constexpr uint8_t CMD_SELECT = 'C';
inline constexpr uint8_t CMD_INSERTSTD = 'D';
inline constexpr uint8_t CMD_INSERT = 'E';
inline constexpr uint8_t CMD_DELETESTD = 'F';
inline constexpr uint8_t CMD_DELETE = 'G';
inline constexpr uint8_t CMD_UPDATESTD = 'H';
inline constexpr uint8_t CMD_UPDATE = 'I';
inline constexpr uint8_t CMD_BEGIN = 'J';
inline constexpr uint8_t CMD_END = 'K';
inline constexpr uint8_t CMD_INSERTLOAD = 'L';
inline constexpr uint8_t CMD_ABORT = 'M';
inline constexpr uint8_t CMD_DECLARE = 'N';
inline constexpr uint8_t CMD_FETCH = 'O';
inline constexpr uint8_t CMD_CLOSE = 'P';
inline constexpr uint8_t CMD_SETTABLE = 'Q';
inline constexpr uint8_t CMD_SAVEDATABASE = 'R';
inline constexpr uint8_t CMD_SHOW = 'S';
inline constexpr uint8_t CMD_MAX = 'T';
inline constexpr uint8_t CMD_SETTABLESECURE = 'U';
inline constexpr uint8_t CMD_STOPDATABASE = 'V';
inline constexpr uint8_t CMD_SETDATABASE = 'X';
// Many rows of INSERT LOAD in one request (the bulk load of a table).
inline constexpr uint8_t CMD_INSERTLOADMANY = 'l';
// Many rows of INSERT LOAD given as fixed-size records of text fields.
inline constexpr uint8_t CMD_INSERTLOADRECORDS = 'r';

// Status bytes: the first byte of a response.
inline constexpr uint8_t RESP_STATUS_ERROR = '0';
inline constexpr uint8_t RESP_STATUS_OK = '1';
inline constexpr uint8_t RESP_STATUS_TUPLES = '2';
inline constexpr uint8_t RESP_STATUS_COUNT = '3';
inline constexpr uint8_t RESP_STATUS_TUPLES_CUT = '4';
inline constexpr uint8_t RESP_STATUS_DEFERRED = '-';
inline constexpr uint8_t RESP_STATUS_DISCONNECTED = '\\';

// The code's name in messages, "<unknown token>" for a code without one.
const char* REQ_TokenName(Token code);

// Stored size of a column type (CHARACTER(n): n + 1, BINARY(n): n + 2);
// -1 for a code that is no type.
[[nodiscard]] int TypeStoredSize(Token type, int declared_size);
[[nodiscard]] bool IsTypeCode(Token code);

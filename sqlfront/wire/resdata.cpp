// Placeholder: result sets are being built.
#include "sqlfront/wire/resdata.h"

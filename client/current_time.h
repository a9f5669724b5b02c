#pragma once
// The current local date, time and timestamp. DATI_Now fills the
// microseconds with a sequence that advances on every call within the same
// second, so its timestamps never repeat.

#include "wire/values.h"

void DATE_Today(DBDATE& date);
void TIME_Now(DBTIME& time);
void DATI_Now(DBDATI& dati);

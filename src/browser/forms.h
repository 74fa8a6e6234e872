// The person and couple forms: every person and marriage is seen and
// changed through them.
#pragma once

#include <cstdint>

namespace browser {

// 0 first person, 1 new spouse, 2 new child, 3 edit, 4 new father.
inline int FormMode = 3;
// Length of the record being edited as it will be stored.
inline std::int16_t RecordSize = 0;

void EditRecord(int record, int mode);
void ZoomRecord(int record);
void DrawPersonForm();
void EditPersonForm(int mode, int startingSize);
void DrawCoupleForm(int record);
void EditCoupleForm();
void AddToRecordSize(int change);

}  // namespace browser

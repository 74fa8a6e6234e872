// The person and couple forms: every person and marriage is seen and
// changed through them.
#pragma once

#include <cstdint>

namespace browser {

// What the person form is opened for.
enum class Form { FirstPerson = 0, Spouse = 1, Child = 2, Edit = 3, Father = 4 };
inline Form FormMode = Form::Edit;
// Length of the record being edited as it will be stored.
inline std::int16_t RecordSize = 0;

void EditRecord(int record, Form mode);
void ZoomRecord(int record);
void DrawPersonForm();
void EditPersonForm(Form mode, int startingSize);
void DrawCoupleForm(int record);
void EditCoupleForm();
void AddToRecordSize(int change);

}  // namespace browser

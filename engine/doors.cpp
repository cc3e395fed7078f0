#include "engine/doors.h"

bool DoorEntry::flags_allow() const {
  for (int32_t* flag : required_flags)
    if (flag && *flag != 1) return false;
  return true;
}

void update_doors() {}
void trace_door_fields() {}

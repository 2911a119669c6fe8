#include "cux/cux.h"

int main() { return static_cast<int>(cux::GetLivingObjectCount()); }

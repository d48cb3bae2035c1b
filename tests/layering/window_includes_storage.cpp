// Must not compile: the program sees only the library's exported interface.
#include "storage/struct_storage.h"

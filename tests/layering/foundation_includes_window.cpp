// Must not compile: the foundation does not see the main window.
#include "mainform/main_form.h"

/*
 * Expands the shared Qt test entry point, once per test program.
 */
#include "support/QtDialogTestSupport.h"

KIVORA_QT_TEST_MAIN()

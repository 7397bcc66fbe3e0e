#include "TreeListFixture.h"

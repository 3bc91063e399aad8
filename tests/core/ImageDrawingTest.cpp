#include "common/Test.h"
#include "common/TestFiles.h"

#include "core/ImageDrawing.h"

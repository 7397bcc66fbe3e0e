// The project store library KXFileBase in one include: containers, record files, the drive
// configuration file, the project file, drive folders with their day files and the project folder.
#pragma once

#include <filebase/ConfigFile.h>
#include <filebase/ConverterFile.h>
#include <filebase/DataFile.h>
#include <filebase/FileBase.h>
#include <filebase/KXFileBaseDefs.h>
#include <filebase/ProjectAllFile.h>
#include <filebase/ProjectFile.h>

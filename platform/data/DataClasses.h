// Registers the framework's streamable classes (every field class and TDataSource) by name,
// so component streams can create them. Call once before reading a stream that holds them;
// calling again does no harm.
#pragma once

void RegisterDataClasses();

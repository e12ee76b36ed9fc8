// The serif face the report wizard's styles and their pictures use.
#pragma once

inline const char* const ppSerifFontName = "Times New Roman";

// The rich-text classes for streams that name them, and the ruler marker pictures.
#pragma once

void RegisterRichEditClasses();

// New empty objects of the document's content classes, made like its prototypes: through
// CreateObjectLike on a default object of the class, so that a shortage is reported and
// answered with null as for every other creation. The prototype lives for the call only: one
// made at run time and kept to the end would be reported as leaked when the program ends.
#pragma once

#include "model/ObjectLifetime.h"

template <typename T>
T* NewObjectLike() {
    const T prototype;
    return static_cast<T*>(CreateObjectLike(&prototype));
}

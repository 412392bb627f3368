// New empty objects of the document's content classes, made like its prototypes: through
// CreateObjectLike on one default object of the class, so that a shortage is reported and
// answered with null as for every other creation.
#pragma once

#include "model/ObjectLifetime.h"

template <typename T>
T* NewObjectLike() {
    static const T prototype;
    return static_cast<T*>(CreateObjectLike(&prototype));
}

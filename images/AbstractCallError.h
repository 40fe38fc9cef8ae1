#pragma once
// Reports a call of an operation that the object's class does not really have (a palette asked to
// take a palette, a row asked for one). The caller's work goes on: a picture that reaches such a
// call is a programming slip, not a reason to lose the document.
void AbstractCallError(const char* operation);

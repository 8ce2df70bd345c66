# Argument checks shared by the exported functions. Each takes the call of
# the exported function, so that errors name what the user typed.

fail <- function(call, message) {
  stop(simpleError(message, call))
}

class_name <- function(x) {
  class(x)[1]
}

# x as a double vector, attributes kept; integers are taken as doubles.
real_values <- function(x, name, call) {
  if (!is.numeric(x)) {
    fail(call, sprintf("%s must be a numeric vector, not %s", name, class_name(x)))
  }
  if (!is.double(x)) {
    storage.mode(x) <- "double"
  }
  x
}

# The one choice that text names, by exact or unique partial match; missing
# text, as in a function's default, is the first choice.
one_of <- function(text, choices, name, call) {
  if (identical(text, choices)) {
    return(choices[1])
  }
  quoted <- paste0("\"", choices, "\"", collapse = ", ")
  if (!is.character(text) || length(text) != 1 || is.na(text)) {
    fail(call, sprintf("%s must be one of %s", name, quoted))
  }
  found <- pmatch(text, choices)
  if (is.na(found)) {
    fail(call, sprintf("%s must be one of %s, not \"%s\"", name, quoted, text))
  }
  choices[found]
}

# A file name given as one string, tilde expanded, in the native encoding.
file_path <- function(path, call) {
  if (!is.character(path) || length(path) != 1 || is.na(path) || !nzchar(path)) {
    fail(call, "path must be one file name (a character string)")
  }
  enc2native(path.expand(path))
}

# A file of exactly these bytes in the test's own temporary folder.
bytes_file <- function(bytes, name = "table.txt", env = parent.frame()) {
  dir <- withr::local_tempdir(.local_envir = env)
  path <- file.path(dir, name)
  writeBin(charToRaw(bytes), path)
  path
}

# lomarek-convert, named by the environment of the tests; the comparisons with
# it are skipped where the package is checked on its own.
converter <- function() {
  path <- Sys.getenv("LOMAREK_CONVERT")
  skip_if(path == "", "LOMAREK_CONVERT does not name lomarek-convert")
  path
}

# A file of the project's examples/, named by the environment of the tests.
examples <- function(name) {
  dir <- Sys.getenv("LOMAREK_EXAMPLES")
  skip_if(dir == "", "LOMAREK_EXAMPLES does not name the bundled examples")
  file.path(dir, name)
}

# The converter's output lines and exit status.
run_converter <- function(args) {
  output <- suppressWarnings(system2(converter(), shQuote(args), stdout = TRUE, stderr = FALSE))
  status <- attr(output, "status")
  list(lines = as.vector(output), status = if (is.null(status)) 0L else status)
}

# The converter's text for each result: "%f", or "error" where it has none.
as_converter_text <- function(values) {
  ifelse(is.na(values), "error", sprintf("%f", values))
}

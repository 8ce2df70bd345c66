test_that("ages are added to a data frame with dplyr::mutate", {
  skip_if_not_installed("dplyr")
  model <- lomarek_table(c(0, 10, 20), c(0, 1000, 3000))
  core <- data.frame(sample = c("A1", "A2", "A3", "A4"), depth_cm = c(250, 1250, NA, 2500))
  dated <- core |> dplyr::mutate(age = to_age(model, depth_cm / 100), age_spline = to_age(model, depth_cm / 100,
                                                                                            method = "cubic spline"))
  expect_identical(dated$age, c(250, 1500, NA, NA))
  expect_identical(dated$age_spline, to_age(model, core$depth_cm / 100, method = "cubic spline"))
  grouped <- core |>
    dplyr::mutate(core = c("x", "x", "y", "y")) |>
    dplyr::group_by(core) |>
    dplyr::mutate(age = to_age(model, depth_cm / 100, outside = "extend"))
  expect_identical(grouped$age, c(250, 1500, NA, 4000))
})

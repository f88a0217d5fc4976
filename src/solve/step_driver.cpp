// step driver

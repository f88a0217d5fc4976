// placeholder: removed when the room has its first routine

// assembly of the shipped shell
